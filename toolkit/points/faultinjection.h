#pragma once
// Allocation-failure injection for the tests: compiled only into the test variant of the point
// store (toolkit_points_faults, which defines DERIVPLOT_FAULT_INJECTION). The program a user
// builds carries none of it.

#ifdef DERIVPLOT_FAULT_INJECTION
namespace toolkit::testing {

// Makes the (n+1)-th PointStore::Add from now on, on any store of this thread, throw
// std::bad_alloc before it changes anything; the n Adds before it and all after it behave as
// usual (the hook disarms itself when it fires). n >= 0.
void FailAddAfter(int n);
// Disarms FailAddAfter before it has fired.
void ClearAddFailure();

} // namespace toolkit::testing
#endif
