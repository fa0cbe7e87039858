// Takes a name in the session's object namespace so that a mutex of that name
// cannot be made or opened, and holds it until it is ended:
//   name_holder event NAME          an event of that name: a mutex of the
//                                   same name cannot be made at all
//   name_holder closed-mutex NAME   a mutex whose access list grants nothing,
//                                   as one of another user's would be to us
// Prints "holding" once the name is taken; exits 1 when it cannot take it.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    HANDLE held = NULL;
    if (std::strcmp(argv[1], "event") == 0) {
        held = CreateEventA(NULL, TRUE, FALSE, argv[2]);
    } else if (std::strcmp(argv[1], "closed-mutex") == 0) {
        // An empty access list: nobody, the creator included, may open it
        // for anything but to read or change its access list.
        static ACL empty_list;
        SECURITY_DESCRIPTOR descriptor;
        if (!InitializeAcl(&empty_list, sizeof empty_list, ACL_REVISION) ||
            !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor, TRUE, &empty_list, FALSE))
            return 1;
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
        held = CreateMutexA(&attributes, TRUE, argv[2]);
    } else {
        return 2;
    }
    if (held == NULL || GetLastError() == ERROR_ALREADY_EXISTS) {
        std::printf("cannot take the name: error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
