// Byte queue of the serial port: one deadline per read, polling with time-out 0, clear and empty pushes.
#include "Common/OS/Queue.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using Varvik::Os::Queue;

namespace
{

using Bytes = std::vector<unsigned char>;

void pushBytes(Queue<unsigned char> &queue, const Bytes &bytes)
{
    queue.push_back(bytes.data(), bytes.size());
}

Bytes readBytes(Queue<unsigned char> &queue, std::size_t n, unsigned timeoutMs)
{
    Bytes dest(n, 0xEE);
    dest.resize(queue.read_front(dest.data(), n, timeoutMs));
    return dest;
}

// Reads that must come back without waiting for their deadline: the deadline is far longer than any
// test run may take, so a read that waited for it would fail by the test's own time limit.
constexpr unsigned farDeadlineMs = 600000;

} // namespace

TEST(Queue, ReadsWithoutWaitingTakeWhatIsQueued)
{
    struct Case {
        const char *what;
        Bytes queued;
        std::size_t requested;
        unsigned timeoutMs;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"poll for more than is queued", {1, 2, 3}, 5, 0, {1, 2, 3}},
        {"poll an empty queue", {}, 5, 0, {}},
        {"poll for less than is queued", {1, 2, 3}, 2, 0, {1, 2}},
        {"read of nothing", {1, 2, 3}, 0, farDeadlineMs, {}},
        {"read of exactly what is queued", {4, 5, 6, 7}, 4, farDeadlineMs, {4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        Queue<unsigned char> queue(1024);
        pushBytes(queue, c.queued);
        EXPECT_EQ(readBytes(queue, c.requested, c.timeoutMs), c.expected) << c.what;
        EXPECT_EQ(queue.size(), c.queued.size() - c.expected.size()) << c.what;
    }
}

TEST(Queue, ReadWhoseDeadlinePassesReturnsWhatArrived)
{
    Queue<unsigned char> queue(1024);
    pushBytes(queue, {0x10, 0x20});
    EXPECT_EQ(readBytes(queue, 4, 50), (Bytes{0x10, 0x20}));
}

TEST(Queue, WaitingReadGetsBytesPushedByAnotherThread)
{
    Queue<unsigned char> queue(1024);
    std::thread producer([&] {
        pushBytes(queue, {1, 2});
        pushBytes(queue, {3, 4, 5});
    });
    EXPECT_EQ(readBytes(queue, 5, farDeadlineMs), (Bytes{1, 2, 3, 4, 5}));
    producer.join();
}

TEST(Queue, EmptyPushChangesNothing)
{
    Queue<unsigned char> queue(16);
    queue.push_back(nullptr, 0);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(readBytes(queue, 1, 0), Bytes{});
}

TEST(Queue, ClearEmptiesTheQueueAndItsCount)
{
    Queue<unsigned char> queue(16);
    pushBytes(queue, {1, 2, 3});
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(readBytes(queue, 3, 0), Bytes{});

    // Stale counts would let a later read take elements that are not there.
    pushBytes(queue, {9, 8});
    EXPECT_EQ(readBytes(queue, 5, 0), (Bytes{9, 8}));
}
