#include "copyright_file.h"

#include <gtest/gtest.h>

// Shapes of Debian copyright files met among the libraries we link.
TEST(CopyrightFile, LicenceOfTheWholeSource)
{
    const struct
    {
        const char *why;
        const char *text;
        // Only the short name: the indented licence text below it, as in the GPL-2+ case, is left
        // out.
        const char *license;
    } cases[] = {
        { "pattern on its own line",
          "Format: https://example.org/copyright-format/1.0/\n\nFiles:\n *\nCopyright:\n 2000 Someone\n"
          "License: GPL-2+\n This program is free software.\n\nFiles:\n libacl/*.c\nLicense: LGPL-2+\n",
          "GPL-2+" },
        { "tabs after the colon", "Format: x\nUpstream-Name: libglvnd\n\nFiles:\t\t*\nCopyright:\t2013 NVIDIA\n"
                                  "License:\tMIT\n\nFiles:\t\tinclude/GLES/egl.h\nLicense:\tApache-2.0\n",
          "MIT" },
        { "Files: * after other paragraphs", "Format: x\n\nFiles: src/*\nLicense: BSD-2-clause\n\n"
                                             "Files: debian/* *\nLicense: Expat\n",
          "Expat" },
        { "no Files: * paragraph: the first that names a licence",
          "Format: x\n\nFiles: a.c\nCopyright: 2001 A\n\nFiles: b.c\nLicense: Zlib\n", "Zlib" },
        { "a Files: * paragraph without a licence", "Format: x\n\nFiles: *\nCopyright: 2001 A\n\nFiles: b.c\n"
                                                    "License: ISC\n",
          "ISC" },
        { "free form, an empty License line and prose", "This package was debianized by someone.\n\nLicense:\n\n"
                                                        "Most of the package is licensed under the LGPL.\n",
          "" },
        { "free form without fields", "Copyright 1993 The Open Group\n\nPermission to use, copy, modify...\n", "" },
        { "a blank line made of spaces ends a paragraph", "Files: *\nLicense: MIT\n   \nFiles: x\nLicense: GPL-3\n",
          "MIT" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(copyrightLicense(QString::fromUtf8(c.text)), QString::fromUtf8(c.license)) << c.why;
}
