#pragma once
// Test support: while one of these lives, the next nCount calls of AfxBeginThread fail as if
// the system had no resources left for a thread.

class CFailingThreadStarts {
public:
    explicit CFailingThreadStarts(int nCount);
    ~CFailingThreadStarts();
    CFailingThreadStarts(const CFailingThreadStarts&) = delete;
    CFailingThreadStarts& operator=(const CFailingThreadStarts&) = delete;
};
