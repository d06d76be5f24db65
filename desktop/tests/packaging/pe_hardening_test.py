#!/usr/bin/env python3
"""The Windows programs are built hardened: ASLR with high entropy and a non-executable stack and
heap (their PE headers' DLL characteristics), the stack protector (its check, linked in from
MinGW's libssp), and no MinGW runtime DLL among their imports, which Windows would look for
beside the program.

    pe_hardening_test.py OBJDUMP PROGRAM...
"""
import re
import subprocess
import sys
import unittest

OBJDUMP = None
PROGRAMS = []


def objdump(*options):
    return subprocess.run([OBJDUMP, *options], capture_output=True, text=True,
                          check=True).stdout


class HardenedPrograms(unittest.TestCase):
    def test_aslr_with_high_entropy_and_no_execution_of_data(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                headers = objdump("-p", program)
                characteristics = re.search(r"(?m)^DllCharacteristics\s+([0-9a-fA-F]+)$",
                                            headers)
                self.assertIsNotNone(characteristics, headers[:2000])
                flags = int(characteristics.group(1), 16)
                for name, bit in (("HIGH_ENTROPY_VA", 0x20), ("DYNAMIC_BASE", 0x40),
                                  ("NX_COMPAT", 0x100)):
                    self.assertTrue(flags & bit, f"{name} missing: 0x{flags:04x}")

    def test_the_stack_protector_is_linked_in_and_no_runtime_dll_imported(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                symbols = {line.split()[-1] for line in objdump("-t", program).splitlines()
                           if line.startswith("[")}
                for name in ("__stack_chk_fail", "__stack_chk_guard"):
                    self.assertTrue(name in symbols, f"{name} is not linked in")
                imports = re.findall(r"(?m)^\s*DLL Name: (\S+)$", objdump("-p", program))
                self.assertTrue(imports)
                self.assertEqual([name for name in imports if name.lower().startswith("lib")],
                                 [])


if __name__ == "__main__":
    OBJDUMP, *PROGRAMS = sys.argv[1:]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
