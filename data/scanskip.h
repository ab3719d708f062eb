#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One thing a content scan left out of an entry's file list, and why. The scan
// never drops a file or folder silently: whatever it does not list is named here,
// so the window that added the entry can tell the user.
struct ScanSkip {
    Q_GADGET
public:
    enum Reason {
        LinkOutside, // a link whose target lies outside the chosen file or folder
        NameNotReadable, // a name whose bytes are not text in the system's encoding
        PathTooLong, // a path longer than the file system lets a program open
        FieldSeparator, // a name with "||" or "<>" (or ending in "|"), which the site reads as a
                        // separator
        NotRegularFile, // a pipe, socket, device or a link to nothing
        FolderNotReadable, // a folder the scan could not list (permissions, gone)
        DepthLimit, // a folder deeper than the scan goes; nothing below it is listed
        FileLimit, // the entry reached the most files it may hold; the scan stopped there
        SideFileNotRegular, // an "info.txt" that is not a regular file: no description read
        SideFileCut, // an "info.txt" larger than the scan reads: only its start was read
    };
    Q_ENUM(Reason)

    QString path; // absolute, with forward slashes, as the user knows it
    Reason reason = NotRegularFile;

    // Why, in a sentence the user understands (Korean).
    static QString reasonText(Reason reason);
    // "path: why", one line of the report.
    QString message() const;
    // The text shown after an entry was added: what was left out, at most
    // maxLines paths, then how many more. Empty when nothing was left out.
    static QString report(const QList<ScanSkip> &skips, int maxLines = 20);
};

Q_DECLARE_METATYPE(ScanSkip)
