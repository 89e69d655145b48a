/*
 * Keeps one process-wide list of window addresses paired with names, in load order; lookups scan
 * it from the front, and addresses are only compared, never dereferenced.
 */
#include "platform/forms/loaded_forms.h"

#include <utility>
#include <vector>

namespace forms::loaded {
namespace {

std::vector<std::pair<const void*, QString>>& list()
{
    static std::vector<std::pair<const void*, QString>> l;
    return l;
}

} // namespace

void noteLoaded(const void* form, const QString& name)
{
    for (auto& e : list())
        if (e.first == form) {
            // A window noted again keeps its place: A, B, then A renamed C lists C, B.
            e.second = name;
            return;
        }
    list().emplace_back(form, name);
}

void noteUnloaded(const void* form)
{
    auto& l = list();
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it->first == form) {
            // Erasing invalidates the iterator, so the loop must end here.
            l.erase(it);
            return;
        }
}

QStringList names()
{
    QStringList out;
    for (const auto& e : list())
        out << e.second;
    return out;
}

const void* find(const QString& name)
{
    for (const auto& e : list())
        if (e.second == name)
            return e.first;
    return nullptr;
}

int count()
{
    return int(list().size());
}

} // namespace forms::loaded
