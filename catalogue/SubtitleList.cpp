/*
 * Sorts the entries of a parsed subtitle list into those kept and the problems of the rest, in one
 * pass. Read judges the entries in order, and the set of times met so far is what lets a later
 * entry clash with an earlier one. A faulty entry does not stop the pass, and one entry can gather
 * several problems. Line turns a stored problem into text.
 */
#include "catalogue/SubtitleList.h"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "app/LanguageCode.h"

namespace wf {

SubtitleList SubtitleList::Read(const Json& json) {
    SubtitleList result;
    const Json* subtitles = nullptr;
    if (json.is_object()) {
        const auto it = json.find("subtitles");
        subtitles = it != json.end() && it->is_array() ? &*it : nullptr;
    }
    if (subtitles == nullptr) {
        result.problems.push_back({"", "\"subtitles\" is not a list"});
        return result;
    }
    // A time is claimed once it passes its own checks, before the text is looked at: if subtitle 1
    // at 1.5 is dropped for a missing "fr" line, a subtitle 2 at 1.5 is still reported as a
    // repeat.
    std::set<double> times;
    for (size_t i = 0; i < subtitles->size(); ++i) {
        const std::string entry = fmt::format("subtitle {}", i + 1);
        const Json& line = (*subtitles)[i];
        const size_t before = result.problems.size();
        auto problem = [&](std::string what) {
            result.problems.push_back({entry, std::move(what)});
        };
        if (!line.is_object()) {
            problem("is not an object with \"time\" and \"text\"");
            continue;
        }
        SubtitlesJSON::SingleSubtitleJSON kept;
        const auto time = line.find("time");
        if (time == line.end() || !time->is_number()) {
            problem("has no \"time\" number");
        } else if (std::fabs(time->get<double>()) > kLongestTime) {
            problem(fmt::format("time {} is beyond {} seconds", time->get<double>(), kLongestTime));
        } else if (!times.insert(time->get<double>()).second) {
            problem(fmt::format("time {} is used by an earlier subtitle", time->get<double>()));
        } else {
            kept.time = time->get<double>();
        }
        const auto text = line.find("text");
        if (text == line.end() || !text->is_object()) {
            problem("has no \"text\" object");
            // A bad time lets the entry go on to its text checks, but without an object there is
            // nothing to search for codes.
            continue;
        }
        for (const std::string_view code : kLanguageCodes) {
            const auto t = text->find(code);
            if (t == text->end() || !t->is_string()) {
                problem(fmt::format("\"text\" has no \"{}\" line", code));
            } else {
                kept.text.emplace(code, t->get<std::string>());
            }
        }
        if (result.problems.size() == before) {
            result.list.subtitles.push_back(std::move(kept));
        }
    }
    return result;
}

std::string SubtitleList::Line(const std::string& file, const Problem& problem) {
    return problem.entry.empty() ? fmt::format("{}: {}", file, problem.what)
                                 : fmt::format("{}: {}: {}", file, problem.entry, problem.what);
}

}  // namespace wf
