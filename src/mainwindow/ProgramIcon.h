#pragma once

#include <QIcon>

namespace textquarry {

// The program's own icon, built into the program at several sizes.
QIcon ProgramIcon();

} // namespace textquarry
