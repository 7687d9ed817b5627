/*
 * Checks a control's link before handing it to the engine's link opener, so a refused link ends as
 * a log line.
 */
#include "app/OpenURL.h"

#include "platform/WebLink.h"
#include "platform/Engine.h"
#include "platform/LinkOpener.h"

namespace wf {

void OpenURL::OpenLink() {
    Engine& engine = GetEngine();
    if (!IsWebLink(url)) {
        engine.GetLog().Warning("OpenURL refused the link \"" + LinkForLog(url) +
                                "\": only http and https links are opened");
        return;
    }
    engine.Links().Open(url);
}

}  // namespace wf
