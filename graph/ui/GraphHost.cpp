/*
 * Keeps the graph host in force, falling back to one static plain host, built on first use.
 */
#include "graph/ui/GraphHost.h"

namespace pallix {

namespace {

GraphHost& PlainHost() {
    static GraphHost host;
    return host;
}

GraphHost* g_host = nullptr;

}  // namespace

GraphHost& CurrentGraphHost() { return g_host ? *g_host : PlainHost(); }

void SetCurrentGraphHost(GraphHost* host) { g_host = host; }

}  // namespace pallix
