#pragma once

#include <QString>
#include <stdexcept>

namespace textquarry {

// A failure that a guarded step reports to the user. what() holds a short
// description in UTF-8; description() gives it back as text.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& description);
    QString description() const;
};

// The short descriptions used across the program.
namespace FailureText {
inline constexpr char IndexOutOfBounds[] = "Index out of bounds";
inline constexpr char FileNotFound[] = "File not found";
inline constexpr char PathNotFound[] = "Path not found";
inline constexpr char PermissionDenied[] = "Permission denied";
inline constexpr char Overflow[] = "Overflow";
inline constexpr char TypeMismatch[] = "Type mismatch";
} // namespace FailureText

[[noreturn]] void throwFailure(const char* description);
[[noreturn]] void throwFailure(const QString& description);

} // namespace textquarry
