// Temporary files held by their writers: an open file description's lock on the whole file
// (F_OFD_SETLK), which the kernel lets go when the writer ends, however it ends, and which
// every process that shares the file system sees (NFS and SMB pass it on to the server).
#pragma once

namespace ravelin::platform {

// Locks the whole file `fd` for writing (`fd` open for writing) or for reading. True when it is
// locked, or when the file system has no locks, so that no cleanup can take it either; false
// when another holds a lock on it.
bool LockWholeFile(int fd, bool for_writing);

// Creates the temporary file `name` in `folder` for writing, held: created, locked, and still
// the file of that name once locked (a cleanup that took it first removed it). -1 with errno
// set otherwise (EEXIST: the name is taken, or was a moment ago; another will do).
int CreateHeldTemporaryFile(int folder, const char* name);

// Removes the temporary file `name` of another process from `folder` when no writer holds it:
// left behind by a run that is gone. One it cannot lock (another user's, or where the file
// system has no locks) stays.
void RemoveIfLeftBehind(int folder, const char* name);

}  // namespace ravelin::platform
