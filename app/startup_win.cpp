namespace Startup {

// The embedded browser keeps its sandbox on Windows.
void prepareWebEngineSandbox() { }

} // namespace Startup
