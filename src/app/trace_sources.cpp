#include "app/trace_sources.h"

#include "engine/application.h"
#include "engine/audio.h"

namespace contrail::app {

struct TraceSources::Impl {
  TraceWriter& trace;
  engine::Runtime& runtime;
  const content::GameScene& scene;

  void OnApp(engine::AppEvent event, const std::string& argument) {
    switch (event) {
      case engine::AppEvent::OpenURL: {
        JsonLine line = trace.Begin("url");
        line.Str("url", argument);
        trace.Write(line);
        break;
      }
      case engine::AppEvent::Vibrate:
        trace.Write(trace.Begin("vibrate"));
        break;
      case engine::AppEvent::Screenshot: {
        JsonLine line = trace.Begin("screenshot");
        line.Str("file", argument);
        trace.Write(line);
        break;
      }
      case engine::AppEvent::Quit:
        trace.Write(trace.Begin("quit"));
        break;
    }
  }

  void OnOneShot(const engine::OneShot& shot) {
    if (shot.muted) return;  // a muted source plays nothing
    JsonLine line = trace.Begin("sound");
    line.Str("clip", shot.clip.name);
    line.Num("volume", shot.volume);
    trace.Write(line);
  }

  using AppHandler = engine::Delegate<engine::AppEvent, const std::string&>;
  using ShotHandler = engine::Delegate<const engine::OneShot&>;

  void Attach() {
    runtime.GetApplication().listeners.Add(AppHandler::From<&Impl::OnApp>(this));
    runtime.GetAudio().oneShots.Add(ShotHandler::From<&Impl::OnOneShot>(this));
  }
  void Detach() {
    runtime.GetApplication().listeners.Remove(AppHandler::From<&Impl::OnApp>(this));
    runtime.GetAudio().oneShots.Remove(ShotHandler::From<&Impl::OnOneShot>(this));
  }
};

TraceSources::TraceSources(TraceWriter& trace, engine::Runtime& runtime, const content::GameScene& scene)
    : impl_(std::make_unique<Impl>(Impl{trace, runtime, scene})) {
  impl_->Attach();
}

TraceSources::~TraceSources() { impl_->Detach(); }

}  // namespace contrail::app
