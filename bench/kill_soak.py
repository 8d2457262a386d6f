#!/usr/bin/env python3
"""Kill soak: tarvex-cli split and merge runs killed with SIGKILL at random moments.

After every kill the invariants must hold: a header chip only over the whole set it counts, the
merge target either its old bytes or the whole join, the user's own NAME.part and NAME.sha256
untouched, and nothing hidden left but the empty lock of the set; the next run of the same set
then finishes and leaves no hidden name at all.

    kill_soak.py TARVEX_CLI [--seconds N] [--size MIB] [--folder DIR]
"""
import argparse
import hashlib
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def hidden(folder):
    """Hidden names the program made, other than an empty lock."""
    left = []
    for name in os.listdir(folder):
        if not name.startswith(".tvx-"):
            continue
        path = os.path.join(folder, name)
        if name.endswith(".lock") and os.path.getsize(path) == 0:
            continue
        left.append(name)
    return left


def set_is_whole(folder, name, source_digest):
    """Whether the header chip counts exactly the chips there, and they join to the source."""
    with open(os.path.join(folder, name + ".DQK"), "rb") as f:
        count = int.from_bytes(f.read(4), "little")
    h = hashlib.sha256()
    for i in range(1, count + 1):
        chip = os.path.join(folder, "%s.D%02d" % (name, i))
        if not os.path.isfile(chip):
            return False
        with open(chip, "rb") as f:
            h.update(f.read())
    return h.hexdigest() == source_digest


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--size", type=int, default=48, help="source size in MiB")
    parser.add_argument("--folder", default=None, help="where to work (default: a temporary folder)")
    args = parser.parse_args()
    rng = random.Random(int(os.environ.get("TARVEX_SOAK_SEED", "0")) or None)

    with tempfile.TemporaryDirectory(dir=args.folder) as root:
        src = os.path.join(root, "src")
        setdir = os.path.join(root, "set")
        ref = os.path.join(root, "ref")
        joined = os.path.join(root, "joined")
        for d in (src, setdir, ref, joined):
            os.mkdir(d)
        source = os.path.join(src, "film.bin")
        with open(source, "wb") as f:
            f.write(os.urandom(args.size << 20))
        source_digest = digest(source)
        run = lambda argv: subprocess.run([args.cli] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if run(["split", source, "--size", "4", "--to", ref]).returncode != 0:
            sys.exit("kill_soak: the reference split failed")
        user_part = b"a browser's partial download\n"
        user_list = ("%s  film.bin\n" % source_digest).encode()
        old_target = b"the file the merge may replace\n"
        for folder in (setdir, joined):
            with open(os.path.join(folder, "film.bin.part"), "wb") as f:
                f.write(user_part)
        with open(os.path.join(setdir, "film.bin.sha256"), "wb") as f:
            f.write(user_list)

        kills = runs = leftovers = 0
        faults = []
        deadline = time.monotonic() + args.seconds
        while time.monotonic() < deadline:
            split = rng.random() < 0.5
            if split:
                argv = ["split", source, "--size", str(rng.choice([1, 2, 4, 8])), "--to", setdir]
                folder = setdir
            else:
                with open(os.path.join(joined, "film.bin"), "wb") as f:
                    f.write(old_target)
                argv = ["merge", os.path.join(ref, "film.bin.DQK"), "--to", joined, "--force"]
                folder = joined
            proc = subprocess.Popen([args.cli] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, 0.06))
            if proc.poll() is None:
                proc.send_signal(signal.SIGKILL)
                kills += 1
            proc.wait()
            runs += 1

            what = " ".join(argv[:1]) + " #%d" % runs
            if split and os.path.exists(os.path.join(setdir, "film.bin.DQK")) and not set_is_whole(setdir, "film.bin", source_digest):
                faults.append(what + ": a header chip over a set that is not whole")
            if not split:
                target = os.path.join(joined, "film.bin")
                with open(target, "rb") as f:
                    head = f.read(len(old_target) + 1)
                if head != old_target and digest(target) != source_digest:
                    faults.append(what + ": the target is neither the old file nor the whole join")
            for f, expected in ((os.path.join(setdir, "film.bin.part"), user_part),
                                (os.path.join(joined, "film.bin.part"), user_part),
                                (os.path.join(setdir, "film.bin.sha256"), user_list)):
                with open(f, "rb") as fh:
                    if fh.read() != expected:
                        faults.append(what + ": " + os.path.basename(f) + " of the user's was changed")
            # A kill between the two steps of replacing a name may leave one locked hidden
            # name; the next run of the set must remove it.
            if len(hidden(folder)) > 1:
                faults.append(what + ": hidden leftovers " + ", ".join(hidden(folder)))
            leftovers += len(hidden(folder))

            # The next run of the same set finishes and leaves no hidden name at all.
            again = run(argv)
            if again.returncode != 0:
                faults.append(what + ": the next run failed: " + again.stderr.decode(errors="replace").strip())
            if any(n.startswith(".tvx-") for n in os.listdir(folder)):
                faults.append(what + ": the next run left " + ", ".join(n for n in os.listdir(folder) if n.startswith(".tvx-")))
            if split and not set_is_whole(setdir, "film.bin", source_digest):
                faults.append(what + ": the next split did not make a whole set")
            if faults:
                break

        print("kill soak: %d runs, %d killed mid-run, %d hidden names left by a kill and removed by the next run, "
              "%d faults" % (runs, kills, leftovers, len(faults)))
        for fault in faults:
            print("  " + fault)
        sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
