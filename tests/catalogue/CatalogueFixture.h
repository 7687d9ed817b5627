/*
 * Gives catalogue tests an engine whose resources live in memory, along with builders for the data
 * they read. A test fills the maps of the fixture's MemoryResources, which the engine reaches
 * through its services, with texts such as those made by StoryJson and Catalogue. MakeStory skips
 * the JSON and builds a record directly.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/StoriesList.h"
#include "platform/PlatformError.h"
#include "platform/Resources.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {

// Resources held in memory: texts and pictures by path, and the paths asked for.
class MemoryResources : public Resources {
  public:
    std::map<std::string, std::string> texts;
    std::map<std::string, PicturePtr> pictures;
    // Paths whose picture file cannot be decoded.
    std::vector<std::string> broken;
    // Mutable because the const LoadPicture records each request here, including those that fail.
    mutable std::vector<std::string> pictureRequests;

    // The broken list is not consulted, so a path must also be in one of the maps to exist.
    bool Exists(const std::string& path) const override {
        return texts.count(path) != 0 || pictures.count(path) != 0;
    }
    std::string LoadText(const std::string& path) const override {
        const auto it = texts.find(path);
        if (it == texts.end()) {
            throw PlatformError("Resource \"" + path + "\" was not found");
        }
        return it->second;
    }
    // There are three outcomes: a broken path throws even if a picture is stored for it, an
    // unknown path gives null, and otherwise the stored pointer is shared.
    PicturePtr LoadPicture(const std::string& path) const override {
        pictureRequests.push_back(path);
        for (const auto& b : broken) {
            if (b == path) {
                throw PlatformError("Picture \"" + path + "\" is not a PNG or JPEG picture");
            }
        }
        const auto it = pictures.find(path);
        return it == pictures.end() ? nullptr : it->second;
    }
    AudioClipPtr LoadAudioClip(const std::string& path) const override {
        throw PlatformError("Resource \"" + path + "\" was not found");
    }
    std::string Root() const override { return "memory"; }
};

// Each call makes a new object, so two pictures can be told apart by pointer even under the same
// name.
inline PicturePtr SolidPicture(const std::string& name) {
    auto p = std::make_shared<Picture>();
    p->name = name;
    p->width = 1;
    p->height = 1;
    p->bytes = {1, 2, 3, 255};
    return p;
}

// A catalogue entry in JSON, all five languages filled from a base text.
inline std::string StoryJson(const std::string& id, const std::string& lat, const std::string& lon,
                             const std::string& city = "Lisbon") {
    // For LIS01, map("Name") starts {"en":"Name LIS01 en". Nothing is escaped, so quotes or
    // backslashes in an argument reach the JSON raw.
    auto map = [&](const std::string& what) {
        std::string out = "{";
        const char* codes[] = {"en", "pt", "es", "fr", "it"};
        for (int i = 0; i < 5; ++i) {
            out += std::string(i ? "," : "") + "\"" + codes[i] + "\":\"" + what + " " + id + " " +
                   codes[i] + "\"";
        }
        return out + "}";
    };
    // Coordinates are written as JSON strings, since the catalogue's reader does not take numbers
    // for them.
    return "{\"StoryId\":\"" + id + "\",\"Latitude\":\"" + lat + "\",\"Longitude\":\"" + lon +
           "\",\"City\":\"" + city + "\",\"StoryName\":" + map("Name") +
           ",\"CharacterName\":" + map("Character") + ",\"Description\":" + map("About") + "}";
}

// Entries are joined as they stand; an empty list gives "[]".
inline std::string Catalogue(const std::vector<std::string>& entries) {
    std::string out = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        out += (i ? "," : "") + entries[i];
    }
    return out + "]";
}

// Every story gets the same coordinates, so tests tell them apart by id and set the distance
// themselves.
inline StoriesList::StoryPtr MakeStory(const std::string& id, float distance = -1.0f,
                                       bool disabled = true) {
    auto s = std::make_shared<StoriesList::Story>();
    s->StoryId = id;
    s->Latitude = "45.002";
    s->Longitude = "10.003";
    s->City = "Somewhere";
    for (const char* code : {"en", "pt", "es", "fr", "it"}) {
        s->StoryName.Set(code, std::string("Name ") + id + " " + code);
        s->CharacterName.Set(code, std::string("Character ") + id + " " + code);
        s->Description.Set(code, std::string("About ") + id + " " + code);
    }
    s->distance = distance;
    s->isDisabled = disabled;
    return s;
}

// A scene fixture with resources in memory.
class CatalogueFixture : public SceneFixture {
  protected:
    CatalogueFixture() {
        // The services get a plain pointer to a member of this class, so the engine must not
        // outlive it.
        engine().GetServices().resources = &resources_;
        SetLanguage("en");
    }
    // Components reach the resources while the engine tears down.
    ~CatalogueFixture() override { engine_.reset(); }

    void SetLanguage(const std::string& code) { prefs_.SetString("Language", code); }

    // Destroyed before the base class's members, which is why the destructor resets the engine
    // first.
    MemoryResources resources_;
};

}  // namespace wf::test
