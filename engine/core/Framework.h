#pragma once

class IFramework;

// The one framework object. CreateFramework lives with the object kinds
// (engine/objects), which it registers; a second call returns the same object.
IFramework *CreateFramework(int reserved);
IFramework *GetFramework();
void ReleaseFramework();

// Used by CreateFramework only.
void installFramework(IFramework *framework);
