#pragma once
// The web build's C library has no Linux kernel headers. Files that name a kernel file
// system's magic number get it from here; no such file system exists in a page.

#define PROC_SUPER_MAGIC 0x9fa0
