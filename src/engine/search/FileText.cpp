#include "FileText.h"

#include "engine/text/UnitSource.h"
#include "engine/text/Utf8Check.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace textquarry {

namespace {

// Bytes on either side of a chunk that tell about sequences cut at its edges.
constexpr qint64 Margin = 3;
constexpr qint64 FirstChunk = 4096;

struct Check {
    InputFile& file;
    qint64 size;
    const QString& path;
    const std::stop_token& stop;
    qint64 chunk;
    std::atomic<bool> invalid{false};
};

// Checks the sequences that start in [from, to), a chunk at a time.
void checkPart(Check& check, qint64 from, qint64 to) {
    // Only as large as the part needs: most files are small, and a run opens
    // thousands of them.
    const qint64 bufferBytes = std::min(check.chunk, to - from) + 2 * Margin;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(bufferBytes));
    // Small chunks first: a file that is no UTF-8 shows it early as a rule.
    qint64 chunk = std::min<qint64>(FirstChunk, check.chunk);
    for (qint64 begin = from; begin < to;
         begin += chunk, chunk = std::min(2 * chunk, check.chunk)) {
        if (check.invalid.load(std::memory_order_relaxed) || check.stop.stop_requested())
            return;
        const qint64 end = std::min(begin + chunk, to);
        const qint64 readFrom = std::max<qint64>(begin - Margin, 0);
        const qint64 readTo = std::min(end + Margin, check.size);
        const qint64 read = check.file.read(readFrom, buffer.get(), readTo - readFrom);
        if (read < readTo - readFrom)
            throwChangedWhileRead(check.path);
        if (!Utf8Check::sequencesValid(buffer.get(), begin - readFrom, end - readFrom, read)) {
            check.invalid = true;
            return;
        }
    }
}

} // namespace

Utf8Start LookAtUtf8Start(InputFile& file, qint64 size, qint64 bytes, const QString& path,
                          bool* startsWithMark) {
    bytes = std::min(bytes, size);
    // The bytes after the last sequence judged, for a sequence that reaches past them.
    const qint64 wanted = std::min(bytes + Margin, size);
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(wanted));
    if (file.read(0, buffer.get(), wanted) < wanted)
        throwChangedWhileRead(path);
    *startsWithMark = Utf8Check::startsWithMark(buffer.get(), wanted);
    if (!Utf8Check::sequencesValid(buffer.get(), 0, bytes, wanted))
        return Utf8Start::No;
    return bytes == size ? Utf8Start::Whole : Utf8Start::SoFar;
}

bool RestIsUtf8(InputFile& file, qint64 from, qint64 size, const QString& path,
                const std::stop_token& stop, qint64 chunkBytes, qint64 partBytes) {
    Check check{file, size, path, stop, std::max<qint64>(chunkBytes, 1)};
    // Below partBytes a file is checked by the calling thread alone.
    const qint64 cores = std::max<qint64>(std::thread::hardware_concurrency(), 1);
    const qint64 rest = std::max<qint64>(size - from, 0);
    const qint64 parts = std::clamp<qint64>(rest / std::max<qint64>(partBytes, 1), 1, cores);
    if (parts == 1) {
        checkPart(check, from, size);
        return !check.invalid;
    }
    // The other parts on threads of their own; a failure in one of them is
    // thrown here once they are all done.
    const qint64 partSize = (rest + parts - 1) / parts;
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    std::vector<std::thread> helpers;
    const auto runPart = [&](qint64 part) {
        try {
            checkPart(check, from + part * partSize, std::min(size, from + (part + 1) * partSize));
        } catch (...) {
            failures[size_t(part)] = std::current_exception();
            check.invalid = true;
        }
    };
    for (qint64 part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(runPart, part);
        } catch (const std::system_error&) {
            runPart(part); // no thread to be had: checked here instead
        }
    }
    runPart(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    return !check.invalid;
}

} // namespace textquarry
