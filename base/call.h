// A routine handed down by a room above (a table's entry or a hook) is
// called only when it is there: a null one means nothing to do, so that a
// lower room runs, and is tested, without the rooms above it.
#pragma once
#include <utility>

template <typename R, typename... Params, typename... Args>
inline void call_IfSet(R (*routine)(Params...), Args&&... args) {
    if (routine) routine(std::forward<Args>(args)...);
}
