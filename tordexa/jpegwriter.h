#pragma once

#include <string>

class Picture;

// Encodes the picture as a baseline JPEG file at path. The file is written
// under a temporary name beside it and renamed when complete, so a process
// ended half-way never leaves a partial ".jpg". False with the reason in
// error.
bool writeJpeg(const Picture &picture, const std::string &path, std::string &error);
