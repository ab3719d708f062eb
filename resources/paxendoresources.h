#pragma once

// Registers the compiled-in resource tree (style sheets, pictures, fonts).
// The tree lives in a static library, so code that reads a resource calls this
// first; repeated calls cost nothing.
void initPaxendoResources();
