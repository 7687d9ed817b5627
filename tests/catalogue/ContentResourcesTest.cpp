/*
 * Sets up a throwaway content folder of small text and picture files and checks how
 * ContentResources finds, decodes, keeps and refuses them. The pictures are encoded in memory by
 * the stb writer, so the pixel values the tests expect come straight from TwoRowPng. Google Test
 * builds a new fixture for each test, so files added by one test come from that test's own setup.
 * The last test uses no fixture: it reads the content folder under WF_SOURCE_DIR and checks
 * catalogue, coordinates and thumbnails against each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "catalogue/JSONImporter.h"
#include "tests/support/SceneFixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace wf {
namespace {

namespace fs = std::filesystem;

// An output stream does not create folders, so the parents are made first. Binary mode keeps
// picture bytes from being changed by line-end translation.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Write callback for stb, which may hand over one picture in several pieces; each is appended to
// the string passed as the context.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

// A 2×2 picture stored top row first: top row red, bottom row blue.
std::string TwoRowPng(int channels) {
    std::vector<unsigned char> px;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const unsigned char rgba[4] = {static_cast<unsigned char>(y == 0 ? 255 : 0), 0,
                                           static_cast<unsigned char>(y == 0 ? 0 : 255), 128};
            // Two channels mean grey and alpha, so the rows differ in grey level instead of
            // colour: 200 on top, 50 below.
            if (channels == 2) {
                px.push_back(y == 0 ? 200 : 50);
                px.push_back(128);
            } else {
                // Copies the first 3 or 4 values, so a three-channel picture simply goes without
                // the alpha of 128.
                px.insert(px.end(), rgba, rgba + channels);
            }
        }
    }
    std::string out;
    // The last argument is the length of a row in bytes: 2 pixels of 3 channels make 6, with no
    // padding between rows.
    stbi_write_png_to_func(AppendBytes, &out, 2, 2, channels, px.data(), 2 * channels);
    return out;
}

class ContentResourcesTest : public ::testing::Test {
  protected:
    // The loader is made before any file exists, so these tests also rely on it looking at the
    // folder when asked, not when constructed.
    ContentResourcesTest() : resources_(dir_.Path() + "/content") {
        WriteFile(Content() / "Catalogue/stories.json", "[]");
        WriteFile(Content() / "Thumbnail/RGB.png", TwoRowPng(3));
        WriteFile(Content() / "Thumbnail/RGBA.png", TwoRowPng(4));
        WriteFile(Content() / "Thumbnail/GA.png", TwoRowPng(2));
        WriteFile(Content() / "Thumbnail/BROKEN.png", "not a picture");
        std::vector<unsigned char> grey(16 * 8, 90);
        std::string jpeg;
        stbi_write_jpg_to_func(AppendBytes, &jpeg, 16, 8, 1, grey.data(), 90);
        // Only PNG is decoded: a JPEG is no picture, by its own name or as a ".png".
        WriteFile(Content() / "Thumbnail/PHOTO.jpg", jpeg);
        WriteFile(Content() / "Thumbnail/DISGUISED.png", jpeg);
        // Lies one level above the content folder: a real file, so a refused path to it is not
        // refused just because nothing is there.
        WriteFile(dir_.Path() + "/secret.txt", "outside");
    }
    fs::path Content() const { return fs::path(dir_.Path()) / "content"; }

    // Must stay declared before resources_, whose constructor argument is read from it; members
    // are initialised in declaration order.
    test::TempDir dir_;
    ContentResources resources_;
};

TEST_F(ContentResourcesTest, FindsResourcesWithOrWithoutTheirExtension) {
    EXPECT_EQ(resources_.LoadText("Catalogue/stories"), "[]");
    EXPECT_EQ(resources_.LoadText("Catalogue/stories.json"), "[]");
    EXPECT_TRUE(resources_.Exists("Thumbnail/RGB"));
    EXPECT_FALSE(resources_.Exists("Thumbnail/NONE"));
    EXPECT_EQ(resources_.LoadPicture("Thumbnail/NONE"), nullptr);
    try {
        resources_.LoadText("Catalogue/none");
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        // The message quotes the path as the caller gave it, without an extension.
        EXPECT_NE(std::string(e.what()).find("\"Catalogue/none\""), std::string::npos);
    }
}

// Pictures come out with their bottom row first, in the file's own pixel format.
TEST_F(ContentResourcesTest, DecodesPicturesBottomRowFirst) {
    struct Case {
        const char* path;
        PixelFormat format;
        uint8_t bottomFirstByte;
        uint8_t topFirstByte;
    };
    // Blue starts with 0 and red with 255, so the first byte tells the rows apart. Grey with alpha
    // has no format of its own here: it comes out as RGBA32 with the grey level, 50 or 200, in the
    // first byte.
    const Case cases[] = {
        {"Thumbnail/RGB", PixelFormat::RGB24, 0, 255},
        {"Thumbnail/RGBA", PixelFormat::RGBA32, 0, 255},
        {"Thumbnail/GA", PixelFormat::RGBA32, 50, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto picture = resources_.LoadPicture(c.path);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, 2);
        EXPECT_EQ(picture->height, 2);
        EXPECT_EQ(picture->format, c.format);
        // Two rows of RowBytes account for the whole buffer, so nothing follows the last row.
        EXPECT_EQ(picture->bytes.size(), picture->RowBytes() * 2);
        // The second argument counts rows from the bottom: row 0 is the one TwoRowPng stored last.
        EXPECT_EQ(picture->Pixel(1, 0)[0], c.bottomFirstByte);
        EXPECT_EQ(picture->Pixel(1, 1)[0], c.topFirstByte);
    }
    // A name that matches no picture file gives null, while a file that is found but cannot be
    // decoded throws, as the next block shows.
    EXPECT_EQ(resources_.LoadPicture("Thumbnail/PHOTO"), nullptr);
    try {
        resources_.LoadPicture("Thumbnail/DISGUISED");
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "Picture \"Thumbnail/DISGUISED\" is not a PNG picture");
    }
    EXPECT_EQ(resources_.LoadPicture("Thumbnail/RGB")->name, "RGB");
}

// Cards ask for the same thumbnails at every rebuild; one decoded picture serves them all,
// while a picture that was missing is looked for again.
TEST_F(ContentResourcesTest, DecodedPicturesAreKeptAndMissingOnesLookedForAgain) {
    const auto first = resources_.LoadPicture("Thumbnail/RGB");
    // Compares the pointers, not the pixels: the second call has to return the same decoded
    // object.
    EXPECT_EQ(resources_.LoadPicture("Thumbnail/RGB"), first);
    // This null must not be remembered, or the file written next would never be found.
    EXPECT_EQ(resources_.LoadPicture("Thumbnail/LATE"), nullptr);
    WriteFile(Content() / "Thumbnail/LATE.png", TwoRowPng(3));
    EXPECT_NE(resources_.LoadPicture("Thumbnail/LATE"), nullptr);
}

TEST_F(ContentResourcesTest, ABrokenPictureFailsNamingIt) {
    try {
        resources_.LoadPicture("Thumbnail/BROKEN");
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("Thumbnail/BROKEN"), std::string::npos);
    }
}

TEST_F(ContentResourcesTest, PathsThatLeaveTheContentFolderAreRefused) {
    // The target exists, so the link resolves and has to be refused for where it leads.
    fs::create_symlink(fs::path(dir_.Path()) / "secret.txt", Content() / "Catalogue/link.txt");
    // The length of 22 covers 17 characters, the null and ".png"; without it the string would end
    // at the null and name a valid resource.
    const std::vector<std::string> refused = {
        "../secret",
        "../secret.txt",
        "Catalogue/../../secret.txt",
        "/etc/passwd",
        "Catalogue\\stories",
        std::string("Catalogue/stories\0.png", 22),
        "",
        "..",
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        // This check is static and gets only the path, so it judges the spelling without knowing
        // the content folder.
        EXPECT_FALSE(ContentResources::IsSafePath(path));
        EXPECT_FALSE(resources_.Exists(path));
        EXPECT_THROW(resources_.LoadText(path), PlatformError);
        EXPECT_THROW(resources_.LoadPicture(path), PlatformError);
    }
    // A link inside the folder that points outside it is no resource either.
    EXPECT_FALSE(resources_.Exists("Catalogue/link"));
    EXPECT_THROW(resources_.LoadText("Catalogue/link"), PlatformError);
}

// The catalogue that ships with the app: every story complete, every thumbnail there.
TEST(ShippedContent, CatalogueAndThumbnailsAreComplete) {
    ContentResources content(std::string(WF_SOURCE_DIR) + "/content");
    const std::string text = content.LoadText("Catalogue/stories");
    const auto stories = JSONImporter::ImportStoriesList(text);
    // At least twelve, not exactly: stories may be added, but the ids listed at the end must
    // remain.
    ASSERT_GE(stories.size(), 12u);
    EXPECT_EQ(JSONImporter::ImportStoriesWithoutLocation(text).size(), 2u);
    std::set<std::string> ids;
    for (const auto& s : stories) {
        SCOPED_TRACE(s->StoryId);
        // The second part of the result is false when the id was already in the set, which catches
        // duplicates.
        EXPECT_TRUE(ids.insert(s->StoryId).second);
        for (const auto* map : {&s->StoryName, &s->CharacterName, &s->Description}) {
            for (const char* code : {"en", "pt", "es", "fr", "it"}) {
                // The count is tested first because at throws on a missing key, which would end
                // the test without naming the language.
                EXPECT_FALSE(map->count(code) == 0 || map->at(code).empty()) << code;
            }
        }
        // Stories set "Everywhere" belong to no place, so their coordinates are not checked.
        if (s->City != "Everywhere") {
            float value = 0;
            EXPECT_FALSE(s->Latitude.empty() || s->Longitude.empty());
            EXPECT_EQ(StoriesList::ParseCoordinate(s->Latitude, StoriesList::kLatitudeLimit, value),
                      StoriesList::Coordinate::Number);
            EXPECT_EQ(
                StoriesList::ParseCoordinate(s->Longitude, StoriesList::kLongitudeLimit, value),
                StoriesList::Coordinate::Number);
        }
        // The story's id is also the file name of its thumbnail, so renaming one means renaming
        // the other.
        const auto thumbnail = content.LoadPicture("Thumbnail/" + s->StoryId);
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_FALSE(thumbnail->Empty());
    }
    for (const char* id : {"LIS01", "LIS02", "LIS03", "POR01", "POR02", "ROM01", "ROM02", "PAR01",
                           "PAR02", "MAD01", "EVR01", "EVR02"}) {
        EXPECT_EQ(ids.count(id), 1u) << id;
    }
}

}  // namespace
}  // namespace wf
