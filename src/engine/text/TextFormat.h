#pragma once

#include <QString>
#include <optional>

namespace textquarry {

// How input files are read and the results file is written.
//   Windows: Windows-1252, or UTF-16 LE when the first byte is FF or FE;
//            lines end at CR LF only; the results file in Windows-1252.
//   Linux:   UTF-8 when the file's bytes are valid UTF-8 (a leading mark is
//            not part of the text), else as Windows text decodes it; lines
//            end at LF, a CR right before the LF belonging to the line end;
//            the results file in UTF-8 with LF line ends.
enum class TextFormat { Windows, Linux };

// "windows" or "linux".
QString NameOf(TextFormat format);
// The format a name gives, case-insensitive; none for any other text.
std::optional<TextFormat> TextFormatNamed(const QString& name);

} // namespace textquarry
