#pragma once
// The browser's side of `web::Page`: the page's clock, animation frames, canvas and key
// queue, reached through the object page.js installs as Module.artpackPage. Emscripten only.

#include <cstdint>
#include <string>
#include <vector>

#include "web/web_frontend.h"

namespace pc::web {

class BrowserPage final : public Page {
  public:
    Nanos clockNs() override;
    Nanos nextAnimationFrame() override;
    void show(const Frame& frame) override;
    std::optional<DomKeyEvent> nextKey() override;
    bool stopRequested() override;

  private:
    std::vector<uint32_t> rgba_;  // the frame as the canvas takes it: R, G, B, A bytes
};

// One line for the page's message area (a refused parameter, a run's own report).
void reportToPage(const std::string& line);

}  // namespace pc::web
