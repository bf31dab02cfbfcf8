/*
 * Drives the heap through Get_Mem and Free_Mem and reads the outcome from Max_Avail, the largest
 * free block, and Mem_Avail, the sum of the free bytes. The fixture boots a fresh 1000-byte arena
 * for each test, so the expected numbers can be worked out by hand. Free_Mem is told the size
 * again, so a test repeats the size it asked for. Misuse ends the run, which Run_Until_Halt turns
 * into an exit code to compare.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_host.h"

namespace {

using namespace platform;
using test_support::Run_Until_Halt;

class Heap : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot({.heap_bytes = 1000}); }
};

TEST_F(Heap, Fresh_Heap_Is_One_Free_Block_Of_The_Configured_Size) {
    EXPECT_EQ(Max_Avail(), 1000u);
    EXPECT_EQ(Mem_Avail(), 1000u);
}

TEST_F(Heap, Blocks_Are_Taken_In_8_Byte_Units) {
    const Heap_Ptr a = Get_Mem(1);
    // Requests round up to the unit: 1 takes 8 bytes and 9 takes 16, which leaves 976.
    const Heap_Ptr b = Get_Mem(9);
    ASSERT_NE(a, Nil);
    ASSERT_NE(b, Nil);
    EXPECT_EQ(b - a, 8u);
    EXPECT_EQ(Mem_Avail(), 1000u - 8 - 16);
}

TEST_F(Heap, Largest_Free_Block_Follows_Allocations_And_Frees) {
    const Heap_Ptr a = Get_Mem(200);
    const Heap_Ptr b = Get_Mem(296);
    const Heap_Ptr c = Get_Mem(100);  // 104 bytes taken
    EXPECT_EQ(Max_Avail(), 400u);

    Free_Mem(b, 296);  // a hole between a and c
    EXPECT_EQ(Max_Avail(), 400u) << "the hole (296) is smaller than the tail (400)";
    EXPECT_EQ(Mem_Avail(), 696u);

    Free_Mem(c, 100);  // hole, c and tail merge
    // Passing 100 gives back the 104 bytes taken: 296 + 104 + 400 = 800.
    EXPECT_EQ(Max_Avail(), 800u);

    Free_Mem(a, 200);
    EXPECT_EQ(Max_Avail(), 1000u) << "all blocks merged back into one";
}

TEST_F(Heap, Freed_Block_Merges_With_Both_Neighbours) {
    const Heap_Ptr a = Get_Mem(96);
    const Heap_Ptr b = Get_Mem(96);
    const Heap_Ptr c = Get_Mem(96);
    const Heap_Ptr d = Get_Mem(96);
    ASSERT_NE(d, Nil);
    Free_Mem(a, 96);
    Free_Mem(c, 96);
    EXPECT_EQ(Max_Avail(), 1000u - 4 * 96);
    Free_Mem(b, 96);
    EXPECT_EQ(Max_Avail(), 1000u - 4 * 96) << "a, b, c merged (288) stay below the tail (616)";
    // This proves the three-way merge: had b stayed apart from a or c, freeing d could not bring
    // back one block of 1000.
    Free_Mem(d, 96);
    EXPECT_EQ(Max_Avail(), 1000u);
}

TEST_F(Heap, First_Fit_Reuses_The_Lowest_Hole_That_Fits) {
    const Heap_Ptr a = Get_Mem(64);
    // This block and the last one stay taken, keeping the two holes apart from each other and from
    // the tail.
    Get_Mem(64);
    const Heap_Ptr c = Get_Mem(128);
    Get_Mem(64);
    Free_Mem(a, 64);
    Free_Mem(c, 128);
    EXPECT_EQ(Get_Mem(100), c) << "the 64-byte hole is too small";
    // The request before took 104 of the 128 bytes and left 24. A best fit would place these 16
    // bytes there; first fit goes to the lower hole.
    EXPECT_EQ(Get_Mem(10), a);
}

TEST_F(Heap, Get_Mem_Returns_Nil_When_Nothing_Fits) {
    EXPECT_EQ(Get_Mem(1001), Nil);
    const Heap_Ptr all = Get_Mem(1000);
    ASSERT_NE(all, Nil);
    EXPECT_EQ(Max_Avail(), 0u);
    EXPECT_EQ(Get_Mem(1), Nil);
    // Rounding this size up by plain addition would wrap to a tiny number, which must not let the
    // request through.
    EXPECT_EQ(Get_Mem(SIZE_MAX), Nil);
}

TEST_F(Heap, Block_Bytes_Are_Real_And_Separate) {
    const Heap_Ptr a = Get_Mem(16);
    const Heap_Ptr b = Get_Mem(16);
    auto bytes_a = Heap_Bytes(a, 16);
    auto bytes_b = Heap_Bytes(b, 16);
    std::fill(bytes_a.begin(), bytes_a.end(), 0xAA);
    std::fill(bytes_b.begin(), bytes_b.end(), 0xBB);
    EXPECT_TRUE(std::all_of(bytes_a.begin(), bytes_a.end(), [](uint8_t v) { return v == 0xAA; }));
}

TEST_F(Heap, Invalid_Pointer_Operations_End_The_Run_With_204) {
    const Heap_Ptr a = Get_Mem(64);
    EXPECT_EQ(Run_Until_Halt([] { Free_Mem(Nil, 8); }), 204) << "freeing nil";
    EXPECT_EQ(Run_Until_Halt([&] { Free_Mem(a + 64, 8); }), 204) << "freeing free space";
    EXPECT_EQ(Run_Until_Halt([&] { Free_Mem(a + 3, 8); }), 204) << "a pointer off the unit grid";
    EXPECT_EQ(Run_Until_Halt([&] { Free_Mem(a, 5000); }), 204) << "a block past the arena";
    // The one valid free here. It makes the next free a double one and accounts for the full 1000
    // at the end.
    Free_Mem(a, 64);
    EXPECT_EQ(Run_Until_Halt([&] { Free_Mem(a, 64); }), 204) << "a double free";
    EXPECT_EQ(Run_Until_Halt([&] { Heap_Bytes(a, 2000); }), 204) << "bytes past the arena";
    EXPECT_EQ(Max_Avail(), 1000u) << "failed operations must not change the heap";
}

TEST(Heap_Default, Holds_About_600000_Bytes) {
    test_support::Boot();
    EXPECT_EQ(Max_Avail(), 600000u);
}

}  // namespace
