#pragma once
// Test support: while one of these holds, a thread started with AfxBeginThread waits before it
// runs its procedure, as a worker stuck in a slow open would. Release, or the end of this
// object, lets every waiting thread go.

class CHeldThreadStarts {
public:
    CHeldThreadStarts();
    ~CHeldThreadStarts();
    CHeldThreadStarts(const CHeldThreadStarts&) = delete;
    CHeldThreadStarts& operator=(const CHeldThreadStarts&) = delete;

    void Release();
};
