#pragma once

#include <QtGlobal>

// The bounds of a content scan. A tree that passes one is not listed further:
// the scan says so (ScanSkip) instead of exhausting memory or time.
struct ScanLimits {
    int maxFiles = 200000; // files of one entry
    int maxDepth = 64; // folder levels below the chosen folder
    qint64 maxSideFileBytes = 1024 * 1024; // bytes of "info.txt" read as the description
    int maxPathBytes = 4095; // encoded bytes of a path a program can open (Linux PATH_MAX - 1)
};
