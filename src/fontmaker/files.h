// The font maker's own files: inputs opened only when they are regular
// files, so that a FIFO or a device named on the command line cannot make it
// wait, and outputs written beside their place and renamed into it once
// whole, so that a failed write leaves what was there.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

// A descriptor for reading path, or -1 with error set ("cannot open P: ...").
int open_input(const std::string& path, std::string& error);

// Writes path anew through write, which returns an error text or "" and
// reports a write error through the stream as well. A symbolic link at path
// stays a link and the file it leads to is written. Returns "" or
// "cannot write P: ...".
std::string write_output(const std::string& path,
                         const std::function<std::string(std::FILE*)>& write);
