/*
 * Turns a text format into its name and back; any format but Linux is named "windows", and a name
 * matches regardless of case.
 */
#include "TextFormat.h"

namespace textquarry {

QString NameOf(TextFormat format) {
    return format == TextFormat::Linux ? QStringLiteral("linux") : QStringLiteral("windows");
}

std::optional<TextFormat> TextFormatNamed(const QString& name) {
    if (name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        return TextFormat::Windows;
    if (name.compare(QLatin1String("linux"), Qt::CaseInsensitive) == 0)
        return TextFormat::Linux;
    return std::nullopt;
}

} // namespace textquarry
