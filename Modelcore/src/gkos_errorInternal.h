// Within the kernel: how many reports and texts this thread has sent out.
#pragma once

// Counts every error callback invoked and every text written on this thread:
// a caller that keeps an answer can tell from it whether working the answer
// out said anything, which a kept answer given again would not say.
unsigned long gkos_ReportCount();

// Whether an observer reads the texts written. A text nobody reads need not
// be formatted; it is still written (and counted), as an empty one.
int gkos_WriteBufferObserved();
