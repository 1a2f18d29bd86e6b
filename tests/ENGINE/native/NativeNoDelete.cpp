// A native extension without "Delete": its results cannot be given back.
extern "C" const char* Echo(const char*)
{
    return "kept";
}
