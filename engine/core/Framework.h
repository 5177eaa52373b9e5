#pragma once

class IDocument;
class IFramework;

// The one framework object. CreateFramework lives with the object kinds
// (engine/objects), which it registers; a second call returns the same object.
IFramework *CreateFramework(int reserved);
IFramework *GetFramework();
// The framework while it runs; null before its start and after its end.
IFramework *GetRunningFramework();
// The framework's current document; null without a framework.
IDocument *GetCurrentDocument();
void ReleaseFramework();

// Used by CreateFramework only.
void installFramework(IFramework *framework);
