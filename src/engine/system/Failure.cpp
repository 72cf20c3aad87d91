/*
 * Builds and throws Failure exceptions; the description is stored in what() as UTF-8 and decoded
 * back on request.
 */
#include "Failure.h"

namespace textquarry {

Failure::Failure(const QString& description) : std::runtime_error(description.toStdString()) {}

QString Failure::description() const {
    return QString::fromUtf8(what());
}

void throwFailure(const char* description) {
    throw Failure(QString::fromUtf8(description));
}

void throwFailure(const QString& description) {
    throw Failure(description);
}

} // namespace textquarry
