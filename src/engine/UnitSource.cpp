/*
 * Reads up to count bytes of an open file from an offset, taking partial reads in turn and
 * throwing Failure with the error and the native path.
 */
#include "UnitSource.h"

#include "Failure.h"

#include <QDir>
#include <QFile>

namespace textquarry {

qint64 ReadFileBytes(QFile& file, qint64 offset, char* out, qint64 count) {
    const auto fail = [&file] {
        throwFailure(QStringLiteral("%1: %2").arg(file.errorString(),
                                                  QDir::toNativeSeparators(file.fileName())));
    };
    if (!file.seek(offset))
        fail();
    qint64 done = 0;
    while (done < count) {
        const qint64 read = file.read(out + done, count - done);
        if (read < 0)
            fail();
        // A read of nothing is the file's end, so the count returned may fall short of the count
        // asked for.
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

} // namespace textquarry
