# SPDX-License-Identifier: MIT
# perl dfm-icon.pl Unit1.dfm > horone.ico
# Writes the bytes of the form definition's Icon.Data block: the .ico file it holds.
use strict;
use warnings;
local $/;
my $definition = <>;
$definition =~ /Icon\.Data = \{([^}]*)\}/ or die "no Icon.Data in the definition\n";
(my $hex = $1) =~ s/\s//g;
binmode STDOUT;
print pack('H*', $hex);
