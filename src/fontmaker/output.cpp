/*
 * Runs the writer on standard output for operand "-", else on the named file.
 */
#include "fontmaker/output.h"

#include <cstdio>

Result<void> write_operand(const std::string& operand, const FileWriter& write) {
    if (operand == STANDARD_OUTPUT) return write_stream(stdout, "standard output", write);
    return write_file(operand, write);
}
