#include "ProgramIcon.h"

// The icon's resource file is compiled into this static library; naming its
// initialiser here makes the linker keep it.
static void initProgramIconResource() {
    Q_INIT_RESOURCE(textquarry);
}

namespace textquarry {

QIcon ProgramIcon() {
    static const bool resourceReady = (initProgramIconResource(), true);
    Q_UNUSED(resourceReady);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/textquarry/textquarry-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace textquarry
