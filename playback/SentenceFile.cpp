/*
 * Turns sentence JSON into a list of timed sentences per language, plus a list of the problems met
 * on the way. Parse makes the JSON and hands it to Read, which checks one language at a time and
 * keeps what it can: a bad sentence or time costs only its own pair, a malformed entry only its
 * language. Line then words a problem for a log.
 */
#include "playback/SentenceFile.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace wf {

SentenceFile SentenceFile::Read(const Json& json) {
    SentenceFile file;
    if (!json.is_object()) {
        return file;
    }
    for (size_t slot = 0; slot < kLanguages.size(); ++slot) {
        const char* const language = kLanguages[slot];
        const auto it = json.find(language);
        // A language that is simply absent is no problem; its slot stays unset.
        if (it == json.end()) {
            continue;
        }
        auto problem = [&](std::string what) {
            file.problems.push_back({language, std::move(what)});
        };
        if (!it->is_object()) {
            problem("is not an object with \"sentence\" and \"time\"");
            continue;
        }
        const auto sentences = it->find("sentence");
        const auto times = it->find("time");
        if (sentences == it->end() || !sentences->is_array()) {
            problem("has no \"sentence\" list");
            continue;
        }
        if (times == it->end() || !times->is_array()) {
            problem("has no \"time\" list");
            continue;
        }
        // One flag per sentence and time pair, so the shorter list sets the length. The loops
        // below still run over both full lists to report bad items beyond it. With three sentences
        // and the times 2 and "x", there are two flags, the second is cleared, two problems are
        // noted (time 2 and the unequal counts) and one sentence is kept.
        std::vector<bool> playable(std::min(sentences->size(), times->size()), true);
        for (size_t i = 0; i < sentences->size(); ++i) {
            if (!(*sentences)[i].is_string()) {
                problem(fmt::format("sentence {} is not text", i + 1));
                if (i < playable.size()) {
                    playable[i] = false;
                }
            }
        }
        for (size_t i = 0; i < times->size(); ++i) {
            const Json& t = (*times)[i];
            bool good = false;
            // The type is tested first, so the value is read only from numbers.
            if (!t.is_number() || t.get<double>() < 0) {
                problem(fmt::format("time {} is not a number of seconds", i + 1));
            } else if (t.get<double>() > kLongestTime) {
                problem(fmt::format("time {} is more than {} seconds", i + 1, kLongestTime));
            } else {
                good = true;
            }
            if (!good && i < playable.size()) {
                playable[i] = false;
            }
        }
        if (sentences->size() != times->size()) {
            problem(fmt::format("has {} sentences but {} times", sentences->size(), times->size()));
        }
        // Set even when no pair is playable: an empty list means the language was there, an unset
        // slot that it was missing or malformed.
        auto& lines = file.languages[slot].emplace();
        for (size_t i = 0; i < playable.size(); ++i) {
            // A pair with the time 0.5 is kept, with a wait of 0 seconds.
            if (playable[i]) {
                // The fraction is dropped toward zero: waits are whole seconds.
                lines.push_back({(*sentences)[i].get<std::string>(),
                                 static_cast<int32_t>(std::trunc((*times)[i].get<double>()))});
            }
        }
    }
    return file;
}

SentenceFile SentenceFile::Parse(std::string_view text, const std::string& file) {
    return Read(ParseJsonObject(text, "the sentence file " + file));
}

// Looks only for a language's key, not at what it holds, so Read may still find nothing to show in
// JSON that passes here.
bool SentenceFile::HasLanguage(const Json& json) {
    if (!json.is_object()) {
        return false;
    }
    return std::any_of(kLanguages.begin(), kLanguages.end(),
                       [&](const char* language) { return json.contains(language); });
}

std::string SentenceFile::Line(const std::string& file, const Problem& problem) {
    return problem.entry.empty() ? fmt::format("{}: {}", file, problem.what)
                                 : fmt::format("{}: {}: {}", file, problem.entry, problem.what);
}

}  // namespace wf
