// The user's break request (interrupt or terminate signal): recorded at any moment,
// acted on only between two steps of the run.
#pragma once

namespace darvelo {

// Starts recording break requests.
void watchForBreaks();
// True while a recorded break request waits to be acted on.
bool breakPending();
// Called at the start of every step: raises the break as RunTimeError with the
// break mark when a request is pending and the run is not already stopping.
void statementHook();
// From now on break requests have no effect: the run is stopping.
void ignoreBreaks();

}  // namespace darvelo
