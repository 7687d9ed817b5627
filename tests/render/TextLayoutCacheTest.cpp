#include <gtest/gtest.h>

#include <string>

#include "render/TextLayoutCache.h"

namespace wf {
namespace {

// A block whose width tells which call made it.
TextLayout::Block Made(int& calls) {
    TextLayout::Block block;
    block.width = static_cast<float>(++calls);
    return block;
}

// Every part of the key tells layouts apart; the same key finds the kept one.
TEST(TextLayoutCacheTest, EachPartOfTheKeyMakesALayoutOfItsOwn) {
    TextLayoutCache cache;
    int calls = 0;
    const TextLayoutCache::Key base{"Lisbon", false, 30, 400.0f, 60.0f};
    const TextLayoutCache::Key others[] = {{"Porto", false, 30, 400.0f, 60.0f},
                                           {"Lisbon", true, 30, 400.0f, 60.0f},
                                           {"Lisbon", false, 24, 400.0f, 60.0f},
                                           {"Lisbon", false, 30, 399.5f, 60.0f},
                                           {"Lisbon", false, 30, 400.0f, 40.0f}};
    EXPECT_EQ(cache.Get(base, [&] { return Made(calls); }).width, 1.0f);
    for (const auto& key : others) {
        cache.Get(key, [&] { return Made(calls); });
    }
    EXPECT_EQ(calls, 6);
    // The text is the cache's own copy: the caller's string may change or go.
    std::string text = "Lisbon";
    const TextLayoutCache::Key same{text, false, 30, 400.0f, 60.0f};
    EXPECT_EQ(cache.Get(same, [&] { return Made(calls); }).width, 1.0f);
    text = "Lisboa";
    EXPECT_EQ(cache.Get(base, [&] { return Made(calls); }).width, 1.0f);
    EXPECT_EQ(calls, 6);
}

// Past its capacity the cache drops the layout used least recently, and only that one.
TEST(TextLayoutCacheTest, TheLeastRecentlyUsedGoesBeyondTheCapacity) {
    TextLayoutCache cache(3);
    int calls = 0;
    auto get = [&](const char* text) {
        return cache.Get({text, false, 30, 100.0f, 40.0f}, [&] { return Made(calls); }).width;
    };
    get("a");
    get("b");
    get("c");
    get("a");  // b is now the least recently used
    get("d");
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(get("a"), 1.0f);
    EXPECT_EQ(get("c"), 3.0f);
    EXPECT_EQ(get("d"), 4.0f);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(get("b"), 5.0f);  // made again
    EXPECT_EQ(cache.Size(), 3u);
    // A thousand texts keep at most three layouts.
    for (int i = 0; i < 1000; ++i) {
        const std::string text = std::to_string(i);
        cache.Get({text, false, 30, 100.0f, 40.0f}, [&] { return Made(calls); });
    }
    EXPECT_EQ(cache.Size(), 3u);
}

}  // namespace
}  // namespace wf
