/*
 * Turns numbers into text and hands it to the string Write that derived streams supply.
 */
#include "IO/TextOStream.h"

namespace IO_ns {

using Base_ns::String_cl;

void TextOStream_cl::Write(double value) {
    Write(String_cl(value));
}

void TextOStream_cl::Write(unsigned int value) {
    String_cl text;
    text.Format(String_cl(u"%u"), value);
    Write(text);
}

void TextOStream_cl::Write(int value) {
    Write(String_cl(value));
}

} // namespace IO_ns
