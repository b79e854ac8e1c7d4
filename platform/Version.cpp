// Version of the platform layer.
namespace px_platform { const char* Version() { return "1"; } }
