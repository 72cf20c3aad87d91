/*
 * Connects Utf8Rows to a QIODevice, so that every piece of text Utf8Rows hands to its output
 * function is written to the device by writeAll.
 */
#include "Utf8RowWriter.h"

#include <QIODevice>

namespace textquarry::cli {

namespace {

void writeAll(QIODevice& device, QByteArrayView text) {
    qsizetype done = 0;
    // QIODevice::write may take only part of the text. The loop goes on from the first unwritten
    // byte, and a result of 0 or less throws instead of looping forever.
    while (done < text.size()) {
        const qint64 written = device.write(text.data() + done, text.size() - done);
        if (written <= 0)
            throw OutputError(device.errorString().toStdString());
        done += written;
    }
}

} // namespace

// The lambda holds the device by reference, so the device must outlive the writer.
Utf8RowWriter::Utf8RowWriter(QIODevice& device, char terminator, qsizetype bufferSize)
    : Utf8Rows(
          terminator, [&device](QByteArrayView text) { writeAll(device, text); }, bufferSize) {}

} // namespace textquarry::cli
