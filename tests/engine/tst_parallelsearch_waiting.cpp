// A caller that waits for the parallel search sleeps until the file it waits
// for is ready: the search wakes it once per wait, never polls it, and never
// leaves it asleep.
#include "ParallelSearchTesting.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <semaphore>
#include <thread>

using namespace textquarry;
using namespace textquarry::test;

namespace {

// Sleeps until woken: a result that never wakes it hangs the test, a wake
// that comes twice or without a wait shows in the counts.
class SleepingWaiter final : public ResultWaiter {
public:
    std::atomic<int> waits = 0;
    std::atomic<int> wakes = 0;
    std::atomic<bool> waiting = false;

    void wait() override {
        ++waits;
        waiting = true;
        m_woken.acquire();
        waiting = false;
    }
    void wake() override {
        ++wakes;
        m_woken.release();
    }

private:
    std::counting_semaphore<> m_woken{0};
};

} // namespace

class ParallelSearchWaitingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aWaitingCallerIsWokenOncePerWait_data();
    void aWaitingCallerIsWokenOncePerWait();
};

void ParallelSearchWaitingTest::aWaitingCallerIsWokenOncePerWait_data() {
    QTest::addColumn<int>("workers");
    QTest::addColumn<bool>("holdThird");  // the third file cannot be opened for a while
    QTest::addColumn<bool>("failSecond"); // the second file fails part way
    QTest::addColumn<bool>("addLater");   // the files are added while they are taken
    QTest::newRow("one worker") << 1 << false << false << false;
    QTest::newRow("a file that opens late") << 2 << true << false << false;
    QTest::newRow("a file that fails") << 2 << false << true << false;
    QTest::newRow("files added while taken") << 2 << true << false << true;
}

void ParallelSearchWaitingTest::aWaitingCallerIsWokenOncePerWait() {
    QFETCH(int, workers);
    QFETCH(bool, holdThird);
    QFETCH(bool, failSecond);
    QFETCH(bool, addLater);
    QTemporaryDir dir;
    QStringList paths;
    QList<QByteArray> contents;
    for (int index = 0; index < 12; ++index) {
        contents << document(index % 3 == 1 ? 200 : 30, QByteArray::number(index));
        paths << writeFile(dir, QStringLiteral("f%1.txt").arg(index), contents.last());
    }
    auto files = std::make_shared<FaultyFiles>();
    if (holdThird)
        files->holdOpen(paths.at(2));
    if (failSecond)
        files->failReads(paths.at(1), 3 * StretchBytes);
    ParallelSearch search(workers, smallBuffers(files));
    std::jthread adder;
    if (addLater) {
        search.beginAdding();
        adder = std::jthread([&] {
            for (const QString& path : paths)
                search.add(path, searchOptions());
            search.endAdding();
        });
    } else {
        for (const QString& path : paths)
            search.add(path, searchOptions());
    }
    // The held file opens once the caller sleeps, waiting.
    SleepingWaiter waiter;
    std::jthread releaser([&](std::stop_token stop) {
        while (holdThird && !stop.stop_requested() &&
               !(files->waitingToOpen(paths.at(2)) && waiter.waiting))
            std::this_thread::yield();
        files->release();
    });

    RecordingConsumer consumer;
    while (search.takeFile(consumer, &waiter)) {
    }

    QCOMPARE(consumer.files.size(), paths.size());
    for (qsizetype index = 0; index < paths.size(); ++index) {
        QCOMPARE(consumer.files.at(index).path, paths.at(index));
        if (!(failSecond && index == 1))
            QCOMPARE(consumer.files.at(index).rows, expectedRows(contents.at(index)));
    }
    QCOMPARE(consumer.files.at(1).endings.size(), 1);
    QCOMPARE(waiter.wakes.load(), waiter.waits.load());
    if (holdThird)
        QVERIFY(waiter.waits.load() > 0);
}

QTEST_GUILESS_MAIN(ParallelSearchWaitingTest)
#include "tst_parallelsearch_waiting.moc"
