#include "app/trace_sources.h"

namespace contrail::app {

struct TraceSources::Impl {};

TraceSources::TraceSources(TraceWriter&, engine::Runtime&, const content::GameScene&)
    : impl_(std::make_unique<Impl>()) {}
TraceSources::~TraceSources() = default;

}  // namespace contrail::app
