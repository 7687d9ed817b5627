/*
 * Holds the command script for a guided walk through the app and turns the transcript of such a
 * run into one HTML page. Transcript lines go through DemoStages, which cuts them at numbered
 * headings and picks out picture paths; DemoIndexHtml renders the stages, and WriteDemoIndex puts
 * the page on disk. Html and Link encode text and paths on their way into the page. Apart from
 * that final write, the functions work on strings alone.
 */
#include "desktop/Demo.h"

#include <filesystem>

#include "backends/AtomicFile.h"

namespace wf::host {

namespace {

// Every stage that ends in a picture shows what its heading says; no two are alike.
constexpr const char* kScript = R"(# The demo: a traveller's first days with Way Fable.
echo 1. First run on a new phone, on Praça do Comércio in Lisbon: the app asks for the language
clock 2021-03-05T10:00:00+00:00
location at 38.7075 -9.1364
compass 0
start
shown Canvas/LanguagePanel
text Canvas/LanguagePanel/Prompt
file cachedinfo.json
pref Language
screenshot 01-first-run.png

echo 2. The traveller chooses French, and the tutorial explains the app in French
press Canvas/LanguagePanel/French
frames 1
shown Canvas/LanguagePanel
shown Canvas/TutorialPanel
text Canvas/TutorialPanel/Text
file cachedinfo.json
pref Language
screenshot 02-tutorial.png

echo 3. The tutorial opens once
press Canvas/TutorialPanel/Close
press Canvas/TutorialButton
shown Canvas/TutorialPanel
file cachedinfo.json

echo 4. A later start: no language panel, every label in French, the stories nearest first
restart
seconds 1
shown Canvas/LanguagePanel
text Canvas/Title
selected Canvas/LanguageDropdown
cards Canvas/Stories/List
screenshot 03-stories-in-french.png

echo 5. The language changes in the dropdown: Italian, then English; the labels follow at once
pick Canvas/LanguageDropdown 4
frames 1
text Canvas/Title
text Canvas/Stories/List/LIS03/Open/Label
pref Language
pick Canvas/LanguageDropdown 0
frames 1
text Canvas/Title
file cachedinfo.json
echo The dropdown keeps only the language in the settings file, so the next start asks for it again

echo 6. Next morning the app starts again: the traveller picks English, and the stories come nearest first
clock 2021-03-06T09:30:00+00:00
restart
shown Canvas/LanguagePanel
press Canvas/LanguagePanel/English
press Canvas/TutorialPanel/Close
seconds 1
cards Canvas/Stories/List
cards Canvas/Stories/Everywhere
directions Canvas/Stories/List 2
links
screenshot 04-stories.png

echo 7. The nearest story opens: the loading screen reads Vasco's file, clips and sentences
open-card Canvas/Stories/List 1
frames 4
loading
frames 8
loading
screenshot 05-loading.png
seconds 2
scene
story

echo 8. The camera finds the ground
seconds 2
ground
transform Ground
screenshot 06-ground.png

echo 9. A tap marks a spot on the ground and a drag moves the story object along it
tap 150 380
transform "Placed Object"
drag 180 620 330 420
transform "Story Object"
screenshot 07-placed.png

echo 10. The story's card opens to tell more, with a link about the place
press Canvas/StoryCard/Toggle
text Canvas/StoryCard/Description/Text
press Canvas/StoryCard/Description/TalkButtons/MoreAbout
links
screenshot 08-about.png
press Canvas/StoryCard/Toggle

echo 11. Vasco tells his story, with talking animation and subtitles
press Canvas/Characters/LIS/Talk
audio
animator Characters/LIS
subtitles
seconds 4
subtitles
animator Characters/LIS
screenshot 09-talking.png

echo 12. In the evening the sun stands low in the west, and the scene's light turns with it
clock 2021-03-06T17:45:00+00:00
seconds 60
lighting
shown Canvas/Characters/LIS/Talk
screenshot 10-evening.png

echo 13. A photo of the scene alone goes into the gallery
press Canvas/Screenshot
frames 2
gallery
)";

// Text as HTML: the five characters that mean something there are escaped.
std::string Html(const std::string& text) {
    std::string out;
    // A single pass over the input, so the '&' of an entity just written isn't escaped again. The
    // bytes of a multi-byte UTF-8 letter match no case and go through unchanged, which suits the
    // charset the page declares.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// A relative file path as a link: every byte but unreserved ones and '/' percent-encoded.
std::string Link(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        // char may be signed; without the cast a byte such as 0xC3 would be negative, and c >> 4
        // would index before kHex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out.push_back(ch);
        } else {
            // High half first, then low: the UTF-8 bytes C3 A7 of 'ç' become %C3%A7. A literal '%'
            // becomes %25, so a name that already looks encoded still leads to its own file.
            out += {'%', kHex[c >> 4], kHex[c & 15]};
        }
    }
    return out;
}

// The picture a transcript line reports as written: ">> screenshot PATH = {...}".
std::string ScreenshotOf(const std::string& line) {
    const std::string prefix = ">> screenshot ";
    const size_t end = line.rfind(" = ");
    // The search for " = " runs from the end, so a path may contain one itself. The last test
    // keeps the length below from wrapping around: in ">> screenshot = {}" the match starts at 13,
    // inside the 14-character prefix, and the line counts as no picture.
    if (line.rfind(prefix, 0) != 0 || end == std::string::npos || end < prefix.size()) {
        return {};
    }
    return line.substr(prefix.size(), end - prefix.size());
}

}  // namespace

const std::string& DemoScript() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::string script = kScript;
    return script;
}

std::vector<DemoStage> DemoStages(const std::vector<std::string>& transcript) {
    std::vector<DemoStage> stages;
    for (const std::string& line : transcript) {
        // A stage begins at its numbered heading; the others are notes within it.
        if (line.rfind("== ", 0) == 0 && line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
            // "== 4. A later start" gives the heading "4. A later start". A "== " line whose text
            // starts with a letter doesn't get here and is kept as an ordinary line.
            stages.push_back({line.substr(3), {}, {}});
            continue;
        }
        // Lines ahead of the first numbered heading belong to no stage and are dropped; this also
        // keeps back() below from being called on an empty vector.
        if (stages.empty()) {
            continue;
        }
        if (const std::string picture = ScreenshotOf(line); !picture.empty()) {
            stages.back().pictures.push_back(picture);
        }
        // Screenshot lines are kept here too, so the text still tells where each picture was
        // taken.
        stages.back().lines.push_back(line);
    }
    return stages;
}

std::string DemoIndexHtml(const std::vector<DemoStage>& stages, const std::string& folder,
                          const std::vector<std::string>& gallery) {
    namespace fs = std::filesystem;
    auto relative = [&folder](const std::string& path) {
        // Compares the paths as text, without touching the disk: with folder "out",
        // "out/pics/a.png" becomes "pics/a.png".
        const fs::path rel = fs::path(path).lexically_relative(fs::path(folder));
        // The result is empty when no relative form exists, as between an absolute and a relative
        // path, and starts with ".." when the picture lies outside the folder; both times the path
        // stays as given.
        return rel.empty() || rel.native().rfind("..", 0) == 0 ? path : rel.generic_string();
    };
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Way Fable demo</title>\n<style>\n"
        "body{font-family:sans-serif;margin:0 auto;max-width:1100px;padding:1em;"
        "background:#14161c;color:#e8eaf0}\n"
        "section{display:flex;gap:1.5em;align-items:flex-start;margin:2em 0;"
        "border-top:1px solid #333a48;padding-top:1.5em}\n"
        "h2{font-size:1.15em;margin:0 0 .6em}\nimg{width:270px;border-radius:12px;"
        "flex:none;box-shadow:0 2px 12px #000a}\n"
        "pre{white-space:pre-wrap;word-break:break-word;font-size:.78em;line-height:1.35;"
        "margin:0;color:#c4c9d6}\n.text{flex:1;min-width:0}\n</style>\n</head>\n<body>\n"
        "<h1>Way Fable: the demo, stage by stage</h1>\n";
    for (const DemoStage& stage : stages) {
        html += "<section>\n";
        // A stage may have no picture, like stage 3 of the built-in script, and then shows its
        // text alone.
        for (const std::string& picture : stage.pictures) {
            // Link has to run before Html: the other way round, an '&' in a file name would become
            // an entity first, and that entity would be percent-encoded as part of the name.
            html += "<a href=\"" + Html(Link(relative(picture))) + "\"><img src=\"" +
                    Html(Link(relative(picture))) + "\" alt=\"" + Html(stage.heading) + "\"></a>\n";
        }
        html += "<div class=\"text\">\n<h2>" + Html(stage.heading) + "</h2>\n<pre>";
        for (const std::string& line : stage.lines) {
            html += Html(line) + "\n";
        }
        html += "</pre>\n</div>\n</section>\n";
    }
    if (!gallery.empty()) {
        html += "<section>\n";
        for (const std::string& picture : gallery) {
            html += "<a href=\"" + Html(Link(relative(picture))) + "\"><img src=\"" +
                    Html(Link(relative(picture))) + "\" alt=\"The photo in the gallery\"></a>\n";
        }
        html += "<div class=\"text\">\n<h2>In the phone's gallery</h2>\n<pre>";
        for (const std::string& picture : gallery) {
            // Meant for reading, so the path is only escaped as text, not percent-encoded as in
            // the link above.
            html += Html(relative(picture)) + "\n";
        }
        html += "</pre>\n</div>\n</section>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

std::string WriteDemoIndex(const std::string& folder, const std::vector<std::string>& transcript,
                           const std::vector<std::string>& gallery) {
    const std::string path = (std::filesystem::path(folder) / "index.html").string();
    // The folder is both the page's place and the base of its links, so links to pictures under it
    // still work when the folder is moved as a whole.
    WriteFileAtomically(path, DemoIndexHtml(DemoStages(transcript), folder, gallery));
    return path;
}

}  // namespace wf::host
