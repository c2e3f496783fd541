#pragma once
// The program's named lock "TivranoRepeaterMutex": taken at start and held
// until the process ends. Several instances may hold it at once; whether
// another instance holds it is never examined.

namespace app {

// Takes the lock once per process; later calls do nothing. Failures are ignored.
void holdInstanceLock();

}  // namespace app
