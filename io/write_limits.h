#pragma once
// A write past the file size limit (ulimit -f) kills a process by SIGXFSZ:
// no message, a file cut mid-row, staged files left behind. With the signal
// ignored the write fails with EFBIG instead, and the programs' writers
// report it and put their files in order as they do for a full disk.
void FailWritesPastTheFileSizeLimit();
