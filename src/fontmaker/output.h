// caption-font's outputs: an operand of "-" is standard output, written
// straight to the stream; any other names a file, written through the file
// module's atomic writer, which refuses anything but a regular file.
#pragma once
#include <string>

#include "device/file_io.h"

constexpr const char* STANDARD_OUTPUT = "-";

Result<void> write_operand(const std::string& operand, const FileWriter& write);
