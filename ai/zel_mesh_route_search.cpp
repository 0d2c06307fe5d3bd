// The route search: a greedy nearest-first walk to the first agent that sees the target, then
// one replay per side branch met on the way (a "bud"), each route found kept in mmBD.

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ai/zel_mesh.h"
#include "engine/core/log.h"
#include "engine/scene/transform.h"

namespace ai {

using ZelMesh_API::routeInfo;
using ZelMesh_API::ZelMeshAgent;

namespace {
using Presence = choicesOfPresence;

// Used in messages, where a missing agent or object gives an empty name and not a crash.
std::string NameOf(const ZelMeshAgent* a) {
    return a && a->me ? a->me->name : std::string();
}

// Sight is read one way, from a's own list; b need not list a. Objects are compared, so a copy of
// an agent matches as well as the original.
bool Sees(const ZelMeshAgent& a, const ZelMeshAgent& b) {
    return std::any_of(a.neighbours.begin(), a.neighbours.end(),
                       [&](const auto& n) { return n.get() == b.me.get(); });
}
// Whether every agent of `route` sees the next.
bool IsWalk(const std::vector<const ZelMeshAgent*>& route) {
    // Starts at 1 to look at pairs, so a route of one agent or none counts as a walk.
    for (size_t i = 1; i < route.size(); ++i)
        if (!Sees(*route[i - 1], *route[i]))
            return false;
    return true;
}
}  // namespace

// NOLINTNEXTLINE(readability-function-size): one state machine, its steps read in order
void ZelMesh::FindRouteBetween(const ZelMeshAgent& start, const ZelMeshAgent& target) {
    // Both lists outlive a single pass: agents visited by one pass stay visited for the next, and
    // buds wait here until their turn. Only the route, its code and the counters start afresh.
    std::vector<const ZelMeshAgent*> visited;
    std::deque<std::string> buds;
    lastLoopBudData.clear();
    auto presence = [&](const ZelMeshAgent& a) { return isValuePresentInNodes(a, visited); };
    // Every return below goes through here, so lastLoopBudData, a member, is never left filled for
    // the next search. An empty `why` is an ordinary end and logs nothing. It ends the whole
    // search, not just the pass: buds still waiting are not replayed.
    auto end_search = [&](const std::string& why) {
        if (!why.empty())
            engine::Log::Error(why);
        lastLoopBudData.clear();
    };
    // The search is walked at every bake: build its debug lines only for someone reading them.
    const bool debug = engine::Log::DebugWanted();
    const ZelMeshAgent* goal = FindAgentFromTransform(target.me.get());
    if (!goal)
        goal = &target;
    for (;;) {
        std::vector<const ZelMeshAgent*> route;
        std::string code;
        const ZelMeshAgent* current = &start;
        size_t k = 0, stall = 0;
        // Every step's state, to end a search that would go round without changing anything:
        // the lists only ever grow or shrink within a pass, so equal sizes mean equal lists.
        std::set<std::tuple<const ZelMeshAgent*, size_t, size_t, size_t, size_t, size_t, size_t>>
            seen;
        for (;;) {
            if (!seen.insert({current, k, stall, visited.size(), buds.size(),
                              lastLoopBudData.size(), route.size()})
                     .second)
                return end_search("The route search goes round at " + NameOf(current) +
                                  " and ends");
            if (current->neighbours.empty())
                return end_search(NameOf(current) + " has no neighbours: the route search ends");
            // `stall` counts steps back since the last step forward. When it reaches the number of
            // neighbours it starts again from 0; if that only leads to a state already met, the
            // check on `seen` ends the search.
            if (stall >= current->neighbours.size()) {
                if (!mmBD || mmBD->allRoutes.empty())
                    engine::Log::Error("NO ROUTES FOUND");
                stall = 0;
                continue;
            }
            if (debug)
                engine::Log::Debug("<color=green>currentAgent : " + NameOf(current) + "</color>");
            // Tested before the presence of `current`, so an agent visited by an earlier pass can
            // still close a new route. The goal too is already visited after the first route,
            // hence the check before each push to `visited`.
            if (Sees(*current, *goal)) {
                for (const ZelMeshAgent* a : {current, goal}) {
                    if (presence(*a) == Presence::notPresent)
                        visited.push_back(a);
                    route.push_back(a);
                    code += GetAgentCode(*a);
                }
                engine::Log::Debug("Route found with possible buds : ");
                if (debug)
                    for (const std::string& bud : buds) engine::Log::Debug(bud + "\n");
                routeInfo info;
                // The length is the sum of the straight legs: legs of 30 and 40 give 70. A start
                // that sees the goal itself gives two nodes and one leg.
                for (size_t i = 0; i < route.size(); ++i) {
                    info.nodes.push_back(*route[i]);
                    if (i > 0)
                        info.routeDistance += (route[i]->me->transform().position() -
                                               route[i - 1]->me->transform().position())
                                                  .Length();
                }
                info.routeCode = code;
                // A pass that backed off a dead end may carry on from an agent of an earlier
                // pass; what it found then is no route.
                if (!IsWalk(route)) {
                    if (debug)
                        engine::Log::Debug("Route " + code + " jumps between way points: not kept");
                } else if (mmBD)
                    mmBD->allRoutes.push_back(std::move(info));
                else
                    engine::Log::Error("Can not find any baked data!");
                break;
            }
            const Presence here = presence(*current);
            if (here == Presence::present) {
                if (debug)
                    engine::Log::Debug("Node present : " + NameOf(current));
                // k is unsigned, so zero has to be ruled out before k - 1 is formed. With k at 3
                // the search goes back to visited[2] and k becomes 2; at 0 there is nothing
                // further back.
                if (k == 0 || k - 1 >= visited.size())
                    return end_search("");
                current = visited[k - 1];
                ++stall;
                --k;
                continue;
            }
            // An agent to be ignored lies on the path being replayed: it joins the route again but
            // not `visited`, and its entry is used up here.
            const bool replaying = here == Presence::ignore;
            if (replaying) {
                if (debug)
                    engine::Log::Debug("<color=red>Removing " + NameOf(current) +
                                       " from lastLoopBudData!</color>");
                // The entry must point into lastLoopBudData itself, since its distance from data()
                // serves as the index to erase.
                if (const budData* entry = GetBudDataByAgent(*current))
                    lastLoopBudData.erase(lastLoopBudData.begin() +
                                          (entry - lastLoopBudData.data()));
                if (debug)
                    engine::Log::Debug("<color=yellow>Ignoring node </color>" + NameOf(current));
            } else {
                visited.push_back(current);
            }
            route.push_back(current);
            code += GetAgentCode(*current);
            const ZelMeshAgent* next = nullptr;
            // The first neighbour that passes is the next step, and the loop goes on so that the
            // others are noted as buds. If S may step to A, B and C in that order, A is next, and
            // the codes of S then B, and S then C, are queued.
            for (const auto& n : current->neighbours) {
                const ZelMeshAgent* a = FindAgentFromTransform(n.get());
                if (!a)
                    continue;
                const Presence p = presence(*a);
                // Agents to be ignored may be stepped on only while replaying; otherwise a pass
                // could turn back onto the path it has just left.
                if (p == Presence::present || (!replaying && p != Presence::notPresent))
                    continue;
                if (debug)
                    engine::Log::Debug(p == Presence::notPresent
                                           ? "We are here for neighbour" + NameOf(a)
                                           : "<color=yellow>We are ignoring the neighbour</color>" +
                                                 NameOf(a));
                if (!next) {
                    next = a;
                    if (debug)
                        engine::Log::Debug(
                            (p == Presence::notPresent ? "Adding " : "Passing ") + NameOf(a) +
                            (p == Presence::notPresent ? " as node" : " as currentAgent"));
                    stall = 0;
                    continue;
                }
                buds.push_back(code + GetAgentCode(*a));
                if (replaying && debug)
                    engine::Log::Debug("Adding string " + buds.back() + " to possible buds!");
            }
            if (next) {
                ++k;
                current = next;
            } else {
                // k was not raised, so on a first pass visited[k] is the dead end itself: after S,
                // A, B, k is 2 and visited[2] is B. The next step finds B present and goes back to
                // A. In later passes the slot may hold an earlier pass's agent, which is why
                // IsWalk is needed.
                if (k >= visited.size())
                    return end_search("The route search backs off past " + NameOf(current) +
                                      " and ends");
                current = visited[k];
                ++stall;
            }
        }
        if (buds.empty())
            return end_search("");
        // Oldest bud first. Its code is turned back into the agents to be passed through, and the
        // next pass sets out from `start` again.
        lastLoopBudData = GenerateBudData(buds.front());
        buds.pop_front();
    }
}

}  // namespace ai
