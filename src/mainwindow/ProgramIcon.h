#pragma once

#include <QIcon>

namespace tq {

// The program's own icon, built into the program at several sizes.
QIcon ProgramIcon();

} // namespace tq
