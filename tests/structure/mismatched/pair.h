#pragma once

// Both halves define count(); only the Unix one defines lengthOf as declared.
int count();
int lengthOf(long value);
