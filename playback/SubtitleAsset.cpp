/*
 * Builds the playing instance of a subtitle clip: the label is resolved through the graph, the
 * list text is imported into lines keyed by start time, and both go into a SubtitleBehaviour that
 * is moved into the graph. The import comes first, so a list that throws does so before the graph
 * is given a behaviour.
 */
#include "playback/SubtitleAsset.h"

#include <memory>

#include "catalogue/JSONImporter.h"
#include "platform/Engine.h"
#include "platform/TimelineGraph.h"
#include "playback/SubtitleBehaviour.h"

namespace wf {

TimelineInstance& SubtitleAsset::CreateInstance(TimelineGraph& graph, SceneObject& owner) {
    Ref<TextLabel> output = uiText.Resolve(graph.Resolver());
    Subtitles lines;
    if (!subtitlesId.empty()) {
        Engine* engine = owner.GetEngine();
        if (engine == nullptr) {
            throw PlatformError("The subtitle clip of \"" + owner.Path() +
                                "\" is not in a live scene");
        }
        const std::string file = source.empty() ? "the subtitle list" : source;
        std::vector<SubtitleList::Problem> problems;
        try {
            lines = JSONImporter::ImportSubtitles(subtitlesId, engine->Prefs(), &problems);
        } catch (const PlatformError& e) {
            throw PlatformError("The subtitle clip of the timeline on \"" + owner.Path() +
                                "\": " + file + ": " + e.what());
        }
        for (const auto& problem : problems) {
            engine->GetLog().Warning(SubtitleList::Line(file, problem));
        }
    } else {
        // Starting at 0.0 makes this line due from the clip's first moment, so the label shows it
        // throughout.
        lines.textLines.emplace(0.0, kNoSubtitle);
    }
    auto behaviour = std::make_unique<SubtitleBehaviour>();
    behaviour->subtitles = std::move(lines.textLines);
    behaviour->subtitleOutput = output;
    return graph.CreateInstance(std::move(behaviour), 0);
}

}  // namespace wf
